#pragma once
// The account pages of the console, for the places that show both: the list of
// accounts (console/accounts_page.h) and one account (console/account_detail_page.h).

#include "console/account_detail_page.h"
#include "console/accounts_page.h"
