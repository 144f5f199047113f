// Starting the program under test (to be written).
