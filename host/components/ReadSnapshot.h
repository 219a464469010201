#pragma once
// One consistent view of the server's data, held on a connection while the object lives: the
// requests see the data as they stood at the first of them, and repeated ones cost nothing.
// Ended by end(), or when the object goes (then without reporting a failure).
#include "host/components/ComponentsExport.h"

class SDCOMConnection;

class COMPONENTS_API ReadSnapshot {
public:
  explicit ReadSnapshot(SDCOMConnection& connection);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  void end();

private:
  SDCOMConnection* connection_;
};
