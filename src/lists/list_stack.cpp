// Bringing up the heap, the storage interface and GenList in their start-up order.
#include "lists/list_stack.h"

#include "lists/gen_list.h"
#include "platform/ems.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/handle_manager.h"
#include "storage/vstorage.h"

namespace lists {

void InitListStack(std::uint32_t kib) {
  platform::InitMemory(kib);
  platform::InitEms();
  storage::InitVStorage();
  storage::InitDosMemory();
  InitGenList();
  storage::InitHandleManager();
  // Expanded memory is taken now rather than by the first allocation, so that its directory
  // and free span are not counted against whatever the caller measures next.
  storage::VMemAvail();
}

}  // namespace lists
