/*
 * Marks a class as visible outside its library under hidden default visibility.
 */
#pragma once
#define COMPONENTS_API __attribute__((visibility("default")))
