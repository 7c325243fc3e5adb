// ItemID is a label with no behaviour of its own; DelCoin reads it by component lookup.
#include "field/ItemID.h"
