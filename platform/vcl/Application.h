#pragma once
// The application object that host and module share: it owns the long-lived components
// (data module, forms) and carries the company code in its Tag.
#include <QObject>
#include <QPointer>
#include <vector>

#include "platform/vcl/VclCoreExport.h"

namespace vcl {

class VCL_CORE_EXPORT TApplication {
public:
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Takes ownership: the component is deleted with the application unless freed before.
  void InsertComponent(QObject* component);
  // Deletes what it still owns (also run at exit).
  void DestroyComponents();
  ~TApplication();

private:
  int tag_ = 0;
  std::vector<QPointer<QObject>> components_;
};

VCL_CORE_EXPORT TApplication& Application();

// Pumps the user-interface message queue once.
VCL_CORE_EXPORT void ProcessMessages();

} // namespace vcl
