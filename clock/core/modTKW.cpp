#include "modTKW.h"
