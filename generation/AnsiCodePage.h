#pragma once
// The machine's ANSI code page, in which the interface file is written: an iconv name,
// "WINDOWS-1252" unless the host sets another.
#include <QString>

QString ansiCodePage();
// Fails, keeping the current page, when iconv knows no such code page.
void setAnsiCodePage(const QString& name);
