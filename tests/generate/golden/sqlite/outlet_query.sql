Select * from PrintFoodSet where PFS_CangKuID>0
