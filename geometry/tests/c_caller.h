/* Entry points of the C caller (c_caller.c) for the C++ tests. */
#ifndef GEOMETRY_TESTS_C_CALLER_H
#define GEOMETRY_TESTS_C_CALLER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* box holds Left, Top, Right, Bottom; fitted and centred in place. */
void CCallerFitCentered(uint32_t areaWidth, uint32_t areaHeight, int32_t* box);
uint8_t CCallerPointInSquare(int32_t size, int32_t x, int32_t y);

#ifdef __cplusplus
}
#endif

#endif /* GEOMETRY_TESTS_C_CALLER_H */
