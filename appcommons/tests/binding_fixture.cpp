// A library that exports the names of one binding's list as empty functions. The build makes a
// complete one per list and one in which a single name is renamed away.
#include "appcommons/folvane_exports.h"
#include "appcommons/marvane_exports.h"
#include "appcommons/vavazedada_exports.h"
#include "appcommons/wexmoor_exports.h"
#include "appcommons/zolvex_exports.h"

#define FIXTURE_EXPORT(name, ...)                                                                  \
    LETTORA_EXPORT void name() {}
#define FIXTURE_EXPORT_TYPED(type, name, ...) FIXTURE_EXPORT(name)

FIXTURE_EXPORTS(FIXTURE_MACRO)
