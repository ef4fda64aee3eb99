// Bringing up the heap, the storage interface and GenList in their start-up order.
#include "lists/list_stack.h"

#include "lists/gen_list.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"

namespace lists {

void InitListStack(std::uint32_t kib) {
  platform::InitMemory(kib);
  storage::InitVStorage();
  storage::InitDosMemory();
  InitGenList();
}

}  // namespace lists
