#pragma once
#include "support/thread_count.h"
