// Growable collections of pointers (and of values packed into pointer slots), with sorted search.
#pragma once
