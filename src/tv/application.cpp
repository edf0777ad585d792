// The application object: the program with the terminal set up and given back.
#include "tv/application.h"

TApplication::TApplication() = default;

TApplication::~TApplication() = default;
