// The real frame pipeline driven through an order that a test chooses, with
// no sleeps. The fake frame writer's saves wait at a gate until the test
// lets each one finish, and the pipeline's threads are the standard ones,
// watched: the test can wait until every thread of the export is still,
// each waiting at the gate, for the pipeline's lock's condition, or for a
// thread to end, and only then look at what the export has done.
#pragma once

#include <functional>
#include <set>
#include <thread>

#include "export/WorkerThreads.h"

// The standard threads and lock, with every wait seen.
const WorkerThreads& WatchedWorkerThreads();

// From now on every save of the fake writer waits at the gate until it is
// let go; nothing waits there yet, and no thread is watched.
void CloseSaveGate();

// Lets the save of frame `frameNumber` that waits at the gate go on; it
// then ends as the fake writer's faults say. False when none waits there.
bool ReleaseSave(int frameNumber);

// Lets every save go on, now and from now on.
void OpenSaveGate();

// The frames whose saves wait at the gate.
std::multiset<int> SavesAtTheGate();

// Runs `work` (the host's thread of an export) on a thread of its own,
// watched until `work` returns; the caller joins it.
std::thread StartWatchedThread(std::function<void()> work);

// For the fake frame writer: a save of frame `frameNumber` waits here
// while the gate is closed, until it is let go.
void WaitAtSaveGate(int frameNumber);

// The watched threads that have not ended, waiting or running.
int WatchedThreadsLeft();

// Waits until every watched thread is still. False when that takes longer
// than a test should ever wait (the export is then stuck or busy forever).
bool WaitUntilStill();
