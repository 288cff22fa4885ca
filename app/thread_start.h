// The threads of a run, started before its data take the memory.
#ifndef GAUSSCO1_APP_THREAD_START_H
#define GAUSSCO1_APP_THREAD_START_H

// Of `wanted` threads, as many as the address space has room for where it
// is limited, their stacks and malloc arenas taking at most half of what is
// left; they are
// started at once, and OpenMP keeps them for its later teams, so that no
// team of at most that many has to start a thread when the data may have
// taken the room (libgomp then ends the program). OpenMP's default becomes
// that count. Returns it: `wanted` where nothing limits the address space.
int startThreads(int wanted);

#endif
