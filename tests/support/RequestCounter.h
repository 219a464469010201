#pragma once
// The requests the watched servers answer, counted by provider name in lower case
// ("ejecutarsql" for the remote method), so a test can check that needless ones are spared.
#include <QHash>
#include <memory>

#include "host/appserver/AppServer.h"

class RequestCounter {
public:
  // Counts this server's requests too, from now on; the counts outlive the server.
  void watch(appserver::AppServer& server) {
    server.OnRequest = [counts = counts_](const QString& request) { ++(*counts)[request]; };
  }
  int count(const QString& provider) const { return counts_->value(provider.toLower()); }
  int total() const {
    int sum = 0;
    for (int n : *counts_)
      sum += n;
    return sum;
  }
  void reset() { counts_->clear(); }

private:
  std::shared_ptr<QHash<QString, int>> counts_ = std::make_shared<QHash<QString, int>>();
};
