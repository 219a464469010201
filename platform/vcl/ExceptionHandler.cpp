/*
 * Runs a handler and turns a std::exception into an error dialog; any other thrown type passes
 * through.
 */
#include "platform/vcl/ExceptionHandler.h"

#include <exception>

#include "platform/rtl/Exception.h"
#include "platform/vcl/Dialogs.h"

namespace vcl {

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    MessageDlg(rtl::messageOf(e), MsgDlgType::Error, MsgDlgButtons::Ok);
  }
}

} // namespace vcl
