#pragma once
/* The functions of the BLAKE3 library that hash chunks and merge chaining
 * values, which its public header leaves out. Its own declarations are in a
 * header that is not written to be included from C++; blake3_tree_check.c
 * compiles these beside them, so a declaration that drifts from the
 * library's fails the build. */

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void blake3_compress_in_place(uint32_t cv[8], const uint8_t block[64], uint8_t block_len, uint64_t counter,
                              uint8_t flags);
void blake3_compress_xof(const uint32_t cv[8], const uint8_t block[64], uint8_t block_len, uint64_t counter,
                         uint8_t flags, uint8_t out[64]);
void blake3_hash_many(const uint8_t* const* inputs, size_t num_inputs, size_t blocks, const uint32_t key[8],
                      uint64_t counter, bool increment_counter, uint8_t flags, uint8_t flags_start,
                      uint8_t flags_end, uint8_t* out);

#ifdef __cplusplus
}
#endif
