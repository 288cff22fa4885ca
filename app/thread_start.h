// The threads of a run, decided once, and started before its data take the
// memory.
#ifndef GAUSSCO1_APP_THREAD_START_H
#define GAUSSCO1_APP_THREAD_START_H

#include <cstddef>

struct StartedThreads {
    int count;         // every parallel region of the run takes this many, or fewer
    bool reserveFits;  // false: the address space left has no room for the reserve
};

// Of `wanted` threads, as many as the address space has room for where it
// is limited: beside `reserve` bytes that the run maps later (the accuracy
// module's), their stacks and malloc arenas taking at most half of what is
// left after it. Under a limit they are started at once, and OpenMP keeps
// them for its later teams, so that no team of at most that many has to
// start a thread when the data may have taken the room (libgomp then ends
// the program). OpenMP's default becomes that count in any case, so that a
// region that names no count of its own (the result file's formatting, the
// menu's reading) takes it too.
StartedThreads startThreads(int wanted, std::size_t reserve = 0);

#endif
