/*
 * Gives marked classes and functions default visibility, exporting them from a shared library.
 */
#pragma once
#define APPSERVER_EXPORT __attribute__((visibility("default")))
