// A file of requests/ as the layer check must refuse it: the first include
// is below it, the second beside it, the third above it.
#include "engine/search_engine.h"
#include "requests/members.h"
#include "front/velmoraorzu_raw.h"
