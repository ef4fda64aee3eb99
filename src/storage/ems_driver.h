// The expanded-memory driver: one operation per service of the expanded-memory manager.
//
// Each operation turns the manager's status byte into the driver's status (0 success, 1 to 16
// for the manager's codes 80h to 8Fh, 17 for any other code, 18 when no manager is installed)
// and hands a non-zero status to the error hook, which reports its text.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace storage {

inline constexpr std::uint8_t kEMSUndefined = 17;
inline constexpr std::uint8_t kEMSNotInstalled = 18;

using EMSErrorProc = void (*)(std::uint8_t status);
// The error hook; InitEMSDriver sets it to ReportEMSError.
extern EMSErrorProc EMSError;
// Reports the status's text through the error report.
void ReportEMSError(std::uint8_t status);

std::uint8_t MapEMSStatus(std::uint8_t managerCode);
// "EMDriverErr" ... "EMNotInstalled" for 1 to 18, "" for 0.
const char* EMSStatusText(std::uint8_t status);

// Is a manager installed (its device name in the interrupt 67h handler's segment), and what
// does it say of itself? 18 when there is none; that answer is not an error and is not reported.
std::uint8_t EMSStatus();
std::uint8_t EMSPageFrame(platform::Address& frame);
std::uint8_t EMSPageCounts(std::uint16_t& unallocated, std::uint16_t& total);
std::uint8_t EMSAllocate(std::uint16_t pages, std::uint16_t& handle);
std::uint8_t EMSMapPage(std::uint8_t physical, std::uint16_t logical, std::uint16_t handle);
std::uint8_t EMSDeallocate(std::uint16_t handle);
// The emulated manager's own services (platform/ems.h): a map of some bytes of a page, a copy
// between a buffer and a page without a map, and bytes given up.
std::uint8_t EMSMapBytes(std::uint8_t physical, std::uint16_t logical, std::uint16_t handle, std::uint16_t offset,
                         std::uint16_t size);
std::uint8_t EMSCopyPage(std::uint16_t handle, std::uint16_t logical, std::uint16_t offset, void* buf,
                         std::uint16_t size, bool intoPage);
std::uint8_t EMSDiscardBytes(std::uint16_t handle, std::uint16_t logical, std::uint16_t offset, std::uint16_t size);

void InitEMSDriver();

}  // namespace storage
