/*
 * Defines the one set of section counters that offset assignment advances.
 */
#include "parser/declarations/storage.h"

StorageState Storage;
