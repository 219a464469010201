#pragma once
// Lookup of the application's top-level windows by class and title. The windows are widgets,
// which this layer does not link: the widget library installs the lookup among them when a
// widget application starts. Before that, or with no widgets at all, there is no window to find.
#include <QObject>
#include <QString>

#include "platform/vcl/VclCoreExport.h"

namespace vcl {

class VCL_CORE_EXPORT WindowLookup {
public:
  virtual ~WindowLookup() = default;
  virtual QObject* FindWindow(const QString& className, const QString& title) = 0;
};

// Installs the lookup (not owned; null: none, so nothing is found).
VCL_CORE_EXPORT void SetWindowLookup(WindowLookup* lookup);

// The first top-level window whose class is className and whose title is title (an empty title
// matches any), shown or hidden; null when there is none.
VCL_CORE_EXPORT QObject* FindWindow(const QString& className, const QString& title = QString());

} // namespace vcl
