// The wait for a key at the end of a run.
#ifndef DEALHANDS_WAIT_H
#define DEALHANDS_WAIT_H

#include <cstdio>

// Waits until one character can be read from the stream and takes it;
// end of input, and a stream that is closed or cannot be read, end the
// wait as well.  A stream left non-blocking, or a terminal left in
// non-canonical mode with MIN 0, is waited on all the same; with a
// larger MIN the terminal gives up nothing until MIN keys have come.  A
// terminal or a Windows console gives up the whole line that holds the
// character, however long, and no more; any other input gives up that
// one byte and nothing more.
void wait_for_character(std::FILE *input = stdin);

#endif
