// Reads the locale's collation, date and number data for the whole process (see localeWarmUp.ts),
// then ends.
'a'.localeCompare('b');
new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'short' }).format(0);
new Intl.NumberFormat(undefined, { minimumFractionDigits: 2 }).format(1);
close();
