// TApplication: the program as an application object derives from it.
#pragma once

#include "tv/program.h"

class TApplication : public TProgram {
public:
    TApplication();
    ~TApplication() override;
};
