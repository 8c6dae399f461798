// The bindings declare their own function types; here they are held against the libraries' own
// declarations, so that a change on either side fails the build instead of a call.
#include "appcommons/vavazedada_exports.h"
#include "appcommons/wexmoor_exports.h"
#include "appcommons/zolvex_exports.h"

#if HAVE_REAL_WEXMOOR
#include "textconv/wexmoor.h"
#endif
#if HAVE_REAL_VAVAZEDADA
#include "geometry/vavazedada.h"
#endif
#if HAVE_REAL_ZOLVEX
#include "outside/zolvex/zolvex.h"
#endif

#include <gtest/gtest.h>

#include <type_traits>

#define SAME_SIGNATURE(name, result, params)                                                       \
    static_assert(std::is_same_v<result(STDCALL*) params, decltype(&::geometry::name)>, #name);
#define SAME_SIGNATURE_TYPED(type, name, result, params)                                           \
    static_assert(std::is_same_v<result(STDCALL*) params, decltype(&::name)>, #name);

#define SAME_SIGNATURE_GLOBAL(name, result, params)                                                \
    static_assert(std::is_same_v<result(STDCALL*) params, decltype(&::name)>, #name);

#if HAVE_REAL_ZOLVEX
ZOLVEX_EXPORTS(SAME_SIGNATURE_GLOBAL)
#endif
#if HAVE_REAL_WEXMOOR
WEXMOOR_EXPORTS(SAME_SIGNATURE_TYPED)
#endif
#if HAVE_REAL_VAVAZEDADA
VAVAZEDADA_EXPORTS(SAME_SIGNATURE)
#endif
