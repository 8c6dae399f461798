// What the library sets up when it is loaded, before any export is called.
#include "renderer/exports.h"

namespace {

__attribute__((constructor)) void LibraryLoaded() {
    SharedImageBuffer();
}

} // namespace
