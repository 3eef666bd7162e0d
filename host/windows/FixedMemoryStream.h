// A COM stream over memory of a fixed size, made once: GDI+ saves into it
// again and again without anything being allocated, so that timing many
// saves at once measures GDI+'s encoder, not a heap's lock. A write past its
// end fails as a full disk does; it never grows.
#pragma once

#include <windows.h>
// objidl.h needs what windows.h declares.
#include <objidl.h>

#include <cstddef>

// A new empty stream of `capacity` bytes, released by the caller; null when
// the memory cannot be had.
IStream* CreateFixedMemoryStream(std::size_t capacity);

// Empties the stream for the next save: its size and position back to 0.
void RewindFixedMemoryStream(IStream* stream);
