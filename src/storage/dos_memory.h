// The program's memory start-up: gives the storage interface the platform's DOS heap.
#pragma once

namespace storage {

// Assigns DosAvail, DosAlloc and DosDealloc to the conventional-memory heap. Called once at
// start-up after InitVStorage and before anything allocates; tests call both in set-up.
void InitDosMemory();

}  // namespace storage
