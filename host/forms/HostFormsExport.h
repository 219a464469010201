/*
 * Keeps marked symbols visible to code outside their shared library.
 */
#pragma once
#define HOST_FORMS_EXPORT __attribute__((visibility("default")))
