#include "standin/host/control.h"
