#include "model/zvdata.h"
