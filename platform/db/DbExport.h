/*
 * Defines the mark that keeps a symbol visible outside its shared library.
 */
#pragma once
#define DB_API __attribute__((visibility("default")))
