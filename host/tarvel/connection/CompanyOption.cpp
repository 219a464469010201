/*
 * Binds --empresa to the caller's integer, which must outlive the parse.
 */
#include "host/tarvel/connection/CompanyOption.h"

namespace tarvel {

CLI::Option* addCompanyOption(CLI::App& command, int& company) {
  return command.add_option("--empresa", company, "Código de la empresa");
}

} // namespace tarvel
