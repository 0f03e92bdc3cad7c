#pragma once
// The review pages of the console, for the places that show both: the queue of
// one kind (console/review_list_page.h) and one application (console/review_page.h).

#include "console/review_list_page.h"
#include "console/review_page.h"
