/* report.c - a plain-text stock report with a total line. */
#include <string.h>

#include "report.h"

/* Prints cents as "12.34", with the sign in front of negative amounts. */
void report_money(FILE *out, long cents)
{
    if (cents < 0) {
        fputc('-', out);
        cents = -cents;
    }
    fprintf(out, "%ld.%02ld", cents / 100, cents % 100);
}

static void report_rule(FILE *out)
{
    int column;

    for (column = 0; column < REPORT_WIDTH; column++)
        fputc('-', out);
    fputc('\n', out);
}

void report_print(FILE *out, const inventory_t *inv)
{
    size_t i;

    fprintf(out, "%-*s %8s %12s\n", NAME_LENGTH - 10, "Item", "Quantity", "Price");
    report_rule(out);
    for (i = 0; i < inv->count; i++) {
        const item_t *entry = &inv->items[i];

        fprintf(out, "%-*s %8u %9ld.%02ld\n", NAME_LENGTH - 10, entry->name,
                entry->quantity, entry->price_cents / 100, entry->price_cents % 100);
    }
    report_rule(out);
    fputs("Value of the stock: ", out);
    report_money(out, inventory_value(inv));
    fputc('\n', out);
}
