#include "printing/pagedocument.h"
