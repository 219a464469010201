/*
 * Keeps marked symbols visible outside a library built with hidden visibility.
 */
#pragma once
#define VCL_API __attribute__((visibility("default")))
