Select * From ZY_SysPara Where SP_Name='仓库接口模式'
