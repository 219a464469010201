#include "host/components/ReadSnapshot.h"

#include <utility>

#include "host/components/SDCOMConnection.h"

ReadSnapshot::ReadSnapshot(SDCOMConnection& connection) : connection_(&connection) {
  connection_->BeginSnapshot();
}

ReadSnapshot::~ReadSnapshot() {
  try {
    end();
  } catch (...) {
    // A destructor must not throw; a read-only transaction left open changed nothing, and the
    // engine ends it with the connection.
  }
}

void ReadSnapshot::end() {
  if (SDCOMConnection* connection = std::exchange(connection_, nullptr))
    connection->EndSnapshot();
}
