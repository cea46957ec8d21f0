#pragma once

// The video frames' buffers, kept for the next frames instead of going back to the heap: a frame is 115,200 bytes
// sixty times a second, and a buffer of that size freed and taken again costs the heap's trimming and the page
// faults of fresh memory each time. Buffers are malloc'd: one given back when the store is full, or of another
// size than the ones kept, is freed.
namespace FrameBuffers {

// A buffer of bytes bytes (a kept one when there is one of that size); null when none can be had.
char* take(unsigned bytes);
// Keeps data (bytes its size, from take or malloc) for a later take, or frees it; null is ignored.
void give(char* data, unsigned bytes);
// Buffers kept now (for tests).
int kept();

} // namespace FrameBuffers
