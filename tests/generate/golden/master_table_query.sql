select top 0 * from CKY_YingYeXiaoShou
