// Calling convention and symbol visibility of the exported C interfaces.
#pragma once

// The 32-bit stdcall convention has no counterpart on x86-64; the macro keeps declarations
// readable side by side with their documented form.
#define STDCALL

// Which names leave a library is decided by its linker version script; this only keeps the
// compiler from hiding them first.
#define LETTORA_EXPORT extern "C" __attribute__((visibility("default")))
