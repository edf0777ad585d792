/* main.c - reads shop commands from standard input.
 *
 * Commands, one per line:
 *     add NAME QUANTITY PRICE_CENTS
 *     sell NAME QUANTITY
 *     report
 */
#include <stdio.h>
#include <string.h>

#include "inventory.h"
#include "report.h"

#define LINE_LENGTH 128

static long takings_cents;   // money taken by all sales so far

static void run_command(inventory_t *inv, char *line)
{
    char name[NAME_LENGTH];
    unsigned quantity;
    long price_cents;
    enum stock_result result;

    if (sscanf(line, "add %31s %u %ld", name, &quantity, &price_cents) == 3) {
        result = inventory_add(inv, name, quantity, price_cents);
    } else if (sscanf(line, "sell %31s %u", name, &quantity) == 2) {
        result = inventory_sell(inv, name, quantity, &takings_cents);
    } else if (strncmp(line, "report", 6) == 0) {
        report_print(stdout, inv);
        return;
    } else {
        fprintf(stderr, "unknown command: %s", line);
        return;
    }
    if (result != STOCK_OK)
        fprintf(stderr, "%s: %s\n", name, stock_result_text(result));
}

int main(void)
{
    inventory_t inv;
    char line[LINE_LENGTH];

    inventory_init(&inv);
    while (fgets(line, sizeof line, stdin) != NULL)
        run_command(&inv, line);
    printf("Takings: ");
    report_money(stdout, takings_cents);
    putchar('\n');
    inventory_free(&inv);
    return 0;
}
