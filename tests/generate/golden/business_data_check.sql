Select top 1 * From His_Master Where MT_Date='20181203'
