#pragma once
// Lookup of the application's top-level windows by class and title.
#include <QString>
#include <QWidget>

#include "platform/vcl/VclExport.h"

namespace vcl {

// The first top-level window whose class is className and whose title is title (an empty title
// matches any), shown or hidden; null when there is none.
VCL_EXPORT QWidget* FindWindow(const QString& className, const QString& title = QString());

} // namespace vcl
