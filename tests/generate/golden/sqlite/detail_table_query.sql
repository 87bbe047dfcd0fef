Select * from CKY_YingYeXiaoShouMingXi LIMIT 0
