#pragma once
// A named provider of the application server: either a statement held here, on the server,
// or the statement that the client dataset sends.
#include <QString>
#include <vector>

namespace appserver {

struct Provider {
  QString name;
  QString statement; // empty: run the client's command text
};

// The providers of the interface module's server.
const std::vector<Provider>& moduleProviders();

} // namespace appserver
