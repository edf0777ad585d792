/* report.h - printing the stock list. */
#ifndef REPORT_H
#define REPORT_H

#include <stdio.h>

#include "inventory.h"

#define REPORT_WIDTH 44

void report_print(FILE *out, const inventory_t *inv);
void report_money(FILE *out, long cents);

#endif
