/* Compiled into the BLAKE3 library: its internal header and ours declare the
 * same functions, and C rejects two declarations of one function whose types
 * differ. */
#include "blake3_impl.h"
#include "blake3_tree.h"
