#include "board/smoalscorebd.h"
