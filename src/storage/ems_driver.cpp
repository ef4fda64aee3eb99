// The expanded-memory driver: the manager's services, their status and its texts.
#include "storage/ems_driver.h"

#include <cstring>

#include "platform/ems.h"
#include "support/error_report.h"

namespace storage {
namespace {

// Each service call passes the manager's code through Checked, which maps it with MapEMSStatus,
// hands a failure to the EMSError hook and returns the mapped status, so callers such as TakePages
// need only test for non-zero. The mapped status is the index into this table, so the order of the
// texts must match MapEMSStatus.
constexpr const char* kTexts[] = {
    "",
    "EMDriverErr",
    "EMHWErr",
    "Undefined EM Error 82",
    "EMNoSuchHandle",
    "EMBadFunctCode",
    "EMNoHandleAvail",
    "EMPageStillSaved",
    "EMNotEnoughPages",
    "EMLackFreePages",
    "EMZeroPageReqest",
    "EMPageOutOfRange",
    "EMPhysPageOutOfR",
    "EMNoRoomToSave",
    "EMHandleAlreadySaved",
    "EMHandleNotSaved",
    "EMSubFuncParam",
    "EMErrorUndefined",
    "EMNotInstalled",
};

// The hook runs before the return and cannot change the status. It is called without a null test,
// so EMSError must hold a function.
std::uint8_t Checked(std::uint8_t managerCode) {
  std::uint8_t status = MapEMSStatus(managerCode);
  if (status != 0) EMSError(status);
  return status;
}

}  // namespace

// Set statically as well, so a failure before InitEMSDriver already has a hook to call.
EMSErrorProc EMSError = ReportEMSError;

void ReportEMSError(std::uint8_t status) {
  if (status == 0) return;
  const char* t = EMSStatusText(status);
  support::ReportError(text::CharsView(t, std::strlen(t)));
}

std::uint8_t MapEMSStatus(std::uint8_t managerCode) {
  if (managerCode == 0) return 0;
  // Code 83h gives 83h - 80h + 1 = 4, the index of "EMNoSuchHandle"; the 1 keeps 80h apart from
  // success.
  if (managerCode >= 0x80 && managerCode <= 0x8F) return static_cast<std::uint8_t>(managerCode - 0x80 + 1);
  return kEMSUndefined;
}

const char* EMSStatusText(std::uint8_t status) {
  // A status above 18 gets the text of 17 instead of reading past the table.
  return status < sizeof kTexts / sizeof kTexts[0] ? kTexts[status] : kTexts[kEMSUndefined];
}

std::uint8_t EMSStatus() {
  char name[8];
  platform::EmsDeviceName(name);
  // The name has no terminating 0, hence memcmp over all 8 bytes. Returning here bypasses Checked,
  // so the hook stays silent.
  if (std::memcmp(name, "EMMXXXX0", sizeof name) != 0) return kEMSNotInstalled;
  return Checked(platform::EmsGetStatus());
}

std::uint8_t EMSPageFrame(platform::Address& frame) { return Checked(platform::EmsGetPageFrame(frame)); }

std::uint8_t EMSPageCounts(std::uint16_t& unallocated, std::uint16_t& total) {
  return Checked(platform::EmsGetPageCounts(unallocated, total));
}

std::uint8_t EMSAllocate(std::uint16_t pages, std::uint16_t& handle) {
  return Checked(platform::EmsAllocatePages(pages, handle));
}

std::uint8_t EMSMapPage(std::uint8_t physical, std::uint16_t logical, std::uint16_t handle) {
  return Checked(platform::EmsMapPage(physical, logical, handle));
}

std::uint8_t EMSDeallocate(std::uint16_t handle) { return Checked(platform::EmsDeallocatePages(handle)); }

std::uint8_t EMSMapBytes(std::uint8_t physical, std::uint16_t logical, std::uint16_t handle, std::uint16_t offset,
                         std::uint16_t size) {
  return Checked(platform::EmsMapBytes(physical, logical, handle, offset, size));
}

std::uint8_t EMSCopyPage(std::uint16_t handle, std::uint16_t logical, std::uint16_t offset, void* buf,
                         std::uint16_t size, bool intoPage) {
  return Checked(platform::EmsCopyPage(handle, logical, offset, buf, size, intoPage));
}

std::uint8_t EMSDiscardBytes(std::uint16_t handle, std::uint16_t logical, std::uint16_t offset, std::uint16_t size) {
  return Checked(platform::EmsDiscardBytes(handle, logical, offset, size));
}

// Replaces any hook installed earlier; InitHandleManager calls this before its first query.
void InitEMSDriver() { EMSError = ReportEMSError; }

}  // namespace storage
